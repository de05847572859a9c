// SPDX-License-Identifier: GPL-3.0-or-later
// Office folders: which hold a database, where a new one may be made, and the server settings
// written whole with the old ones kept.

#include "import/OfficeFolder.h"
#include "migrate/SqliteRows.h"
#include "support/ErrorText.h"
#include "support/TempFolder.h"
#include "text/Error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace wb;
namespace fs = std::filesystem;

namespace {

class OfficeFolder : public ::testing::Test {
protected:
    std::string path(const std::string& name = {}) const {
        return name.empty() ? folder_.path().string() : (folder_ / name).string();
    }
    std::string text(const std::string& name) const {
        std::ifstream file(folder_ / name);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    test::TempFolder folder_;
};

TEST_F(OfficeFolder, HoldsADatabaseWithADatabaseFileOrAServersSettings) {
    EXPECT_FALSE(holdsOfficeDatabase(path()));
    fs::create_directory(path("wagebook.mdb"));
    EXPECT_FALSE(holdsOfficeDatabase(path())) << "a folder named wagebook.mdb is no database";
    fs::remove(path("wagebook.mdb"));
    std::ofstream(path("wagebook.mdb")) << "";
    EXPECT_TRUE(holdsOfficeDatabase(path()));
    fs::remove(path("wagebook.mdb"));
    std::ofstream(path("wagebook.ini")) << "[database]\nurl=postgresql://a@b/c\n";
    EXPECT_TRUE(holdsOfficeDatabase(path()));
}

TEST_F(OfficeFolder, ANewDatabaseHasEveryTableNoDepartmentAndIsMadeOnce) {
    createOfficeDatabase(path());
    EXPECT_EQ(test::sqliteRows(path("wagebook.mdb"), "select count(*) from dm_jg"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(test::sqliteRows(path("wagebook.mdb"), "select count(*) from ryjbxx"),
              std::vector<std::string>{"0"});

    EXPECT_EQ(test::errorText([&] { createOfficeDatabase(path()); }),
              "文件夹 " + path() + " 中已经有人事数据库（wagebook.mdb）；请选择另一个文件夹。");
    fs::remove(path("wagebook.mdb"));
    std::ofstream(path("wagebook.ini")) << "[database]\nurl=postgresql://a@b/c\n";
    EXPECT_EQ(test::errorText([&] { createOfficeDatabase(path()); }),
              "文件夹 " + path() + " 中已经有人事数据库（wagebook.ini）；请选择另一个文件夹。");
    EXPECT_FALSE(fs::exists(path("wagebook.mdb")));
    EXPECT_EQ(test::errorText([&] { createOfficeDatabase(path("missing")); }),
              "找不到文件夹 " + path("missing") + "。");
}

TEST_F(OfficeFolder, ServerSettingsAreWrittenWithoutThePasswordAndTheOldOnesKept) {
    EXPECT_EQ(officeServer(path()), std::nullopt);
    const std::string old = "; the old server\n[database]\nurl=postgresql://old@host/db\n";
    std::ofstream(path("wagebook.ini")) << old;

    ServerAddress address = parseServerUrl("postgresql://clerk:secret@db.office:6543/人事");
    saveOfficeServer(path(), address);
    EXPECT_EQ(text("wagebook.ini"), "[database]\nurl=postgresql://clerk@db.office:6543/"
                                    "%E4%BA%BA%E4%BA%8B\n");
    EXPECT_EQ(text("wagebook.ini.bak"), old);
    const auto read = officeServer(path());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->url(), address.url());
    EXPECT_EQ(read->password, "");

    forgetOfficeServer(path());
    EXPECT_FALSE(fs::exists(path("wagebook.ini")));
    EXPECT_EQ(text("wagebook.ini.bak"), "[database]\nurl=postgresql://clerk@db.office:6543/"
                                        "%E4%BA%BA%E4%BA%8B\n");
}

TEST_F(OfficeFolder, SettingsThatCannotBeWrittenOrReadAreNamed) {
    const ServerAddress address = parseServerUrl("postgresql://clerk@host/db");
    EXPECT_EQ(test::errorText([&] {
                  saveOfficeServer(path("missing"), address);
              }).rfind("无法写入设置文件 " + path("missing/wagebook.ini") + "：", 0),
              0u);
    std::ofstream(path("wagebook.ini")) << "[database]\nurl=mysql://x\n";
    EXPECT_EQ(test::errorText([&] {
                  officeServer(path());
              }).rfind("设置文件 " + path("wagebook.ini") + " 中的数据库地址", 0),
              0u);
}

} // namespace
