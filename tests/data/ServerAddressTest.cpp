// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing a server: the url wagebook.ini holds, the file itself, and what a clerk is told
// when the server cannot be used.

#include "data/ServerAddress.h"
#include "data/Database.h"
#include "data/postgres/PostgresConnection.h"
#include "support/Backend.h"
#include "support/ErrorText.h"
#include "support/TempFolder.h"
#include "text/Error.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace wb;

TEST(ServerUrl, GivesEveryPartDecoded) {
    const ServerAddress full =
        parseServerUrl("postgresql://clerk:p%40ss%3Aw@db.office:6543/wage%20book?sslmode=require");
    EXPECT_EQ(full.user, "clerk");
    EXPECT_EQ(full.password, "p@ss:w");
    EXPECT_EQ(full.host, "db.office");
    EXPECT_EQ(full.port, 6543);
    EXPECT_EQ(full.database, "wage book");
    ASSERT_EQ(full.options.size(), 1u);
    EXPECT_EQ(full.options[0], (std::pair<std::string, std::string>{"sslmode", "require"}));
    EXPECT_EQ(full.displayName(), "db.office:6543/wage book");

    const ServerAddress plain = parseServerUrl("postgres://clerk@10.0.0.5/wagebook");
    EXPECT_EQ(plain.password, "");
    EXPECT_EQ(plain.port, 5432);
    EXPECT_EQ(plain.url(), "postgresql://clerk@10.0.0.5:5432/wagebook");
}

TEST(ServerUrl, IsWrittenSoThatItReadsBackAsItWas) {
    ServerAddress address;
    address.user = "cl@rk:1/%";
    address.password = "p@ss:w/rd";
    address.host = "db.office";
    address.port = 6543;
    address.database = "人事 工资";
    address.options = {{"sslmode", "require"}, {"application_name", "a&b=c"}};

    const ServerAddress withoutPassword = parseServerUrl(address.url());
    EXPECT_EQ(withoutPassword.password, "");
    const ServerAddress again = parseServerUrl(address.url(true));
    for (const ServerAddress* read : {&withoutPassword, &again}) {
        EXPECT_EQ(read->user, address.user);
        EXPECT_EQ(read->host, address.host);
        EXPECT_EQ(read->port, address.port);
        EXPECT_EQ(read->database, address.database);
        EXPECT_EQ(read->options, address.options);
    }
    EXPECT_EQ(again.password, address.password);
    EXPECT_EQ(address.url().find("p@ss"), std::string::npos);
}

TEST(ServerUrl, ABadOneIsRefusedSayingWhatIsWrongWithoutThePassword) {
    const struct {
        const char* url;
        const char* says;
    } cases[] = {
        {"http://clerk@host/db", "不是以 postgresql:// 开头"},
        {"postgresql://host/db", "缺少用户名"},
        {"postgresql://clerk:secret@/db", "缺少服务器的主机名"},
        {"postgresql://clerk:secret@host", "缺少数据库名"},
        {"postgresql://clerk:secret@host/a/b", "缺少数据库名，或数据库名中有 /"},
        {"postgresql://clerk:secret@host:99999/db", "无法解析"},
    };
    for (const auto& c : cases) {
        const std::string text = test::errorText([&] { parseServerUrl(c.url); });
        EXPECT_NE(text.find(c.says), std::string::npos) << c.url << ": " << text;
        EXPECT_NE(text.find("postgresql://用户[:密码]@主机[:端口]/数据库"), std::string::npos)
            << text;
        EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    }
}

TEST(SettingsFile, GivesTheUrlOfItsDatabaseSection) {
    test::TempFolder folder;
    const std::string ini = (folder / "wagebook.ini").string();
    EXPECT_EQ(serverUrlOfSettings(ini), std::nullopt) << "no file: the database file is used";

    std::ofstream(ini) << "\xEF\xBB\xBF; the office's server\n[other]\nurl=postgresql://x@y/z\n"
                          "[Database]\n# comment\n  URL = postgresql://a:b,c;d@host/db  \n";
    EXPECT_EQ(serverUrlOfSettings(ini), "postgresql://a:b,c;d@host/db");

    std::ofstream(ini) << "[database]\nuser=clerk\n";
    EXPECT_NE(test::errorText([&] { serverUrlOfSettings(ini); }).find("中没有 [database] 下的 url"),
              std::string::npos);
}

TEST(SettingsFile, BesideTheDatabaseFileChoosesTheServer) {
    test::TempFolder folder;
    std::ofstream(folder / "wagebook.ini") << "[database]\nurl=mysql://clerk@host/db\n";
    const std::string text =
        test::errorText([&] { openDatabase((folder / "wagebook.mdb").string(), 1000); });
    EXPECT_NE(text.find("wagebook.ini 中的数据库地址“mysql://clerk@host/db”不对"),
              std::string::npos)
        << text;
}

// A server that cannot be used is named with its host and database, and why.
TEST(ServerRefusal, SaysWhetherTheServerIsDownTheLoginWrongOrTheDatabaseMissing) {
    const char* base = std::getenv("WB_TEST_POSTGRES_URL");
    if (!base)
        GTEST_SKIP() << "WB_TEST_POSTGRES_URL is not set: no PostgreSQL server to test against";
    const QUrl url(QString::fromUtf8(base));
    const auto with = [&](const QString& password, const QString& database, int port) {
        QUrl changed = url;
        changed.setPassword(password);
        changed.setPath(QLatin1Char('/') + database);
        changed.setPort(port);
        return changed.toString().toStdString();
    };
    const std::string host = url.host().toStdString();
    const QString db = url.path().mid(1);
    const struct {
        std::string url;
        std::string says;
    } cases[] = {
        {with(QStringLiteral("wrong"), db, url.port()), "拒绝了用户 wagebook 的登录"},
        {with(url.password(), QStringLiteral("nosuchdb"), url.port()), "上没有数据库 nosuchdb"},
        {with(url.password(), db, 1),
         "无法连接数据库服务器 " + host + ":1（数据库 " + db.toStdString() + "）：服务器没有响应"},
    };
    for (const auto& c : cases) {
        const std::string text = test::errorText([&] { openDatabase(c.url, 1000); });
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_NE(text.find(host), std::string::npos) << text;
    }
    // Without a password anywhere the server asks for one.
    ::unsetenv("PGPASSWORD");
    ::setenv("PGPASSFILE", "/nonexistent", 1);
    const std::string text = test::errorText([&] { openDatabase(with({}, db, url.port()), 1000); });
    EXPECT_NE(text.find("要求用户 wagebook 的密码"), std::string::npos) << text;
    EXPECT_NE(text.find("PGPASSWORD"), std::string::npos) << text;
}

TEST(ServerRefusal, TellsALoginThatLacksItsPasswordFromOneThatHasIt) {
    const char* base = std::getenv("WB_TEST_POSTGRES_URL");
    if (!base)
        GTEST_SKIP() << test::kNoServer;
    ::unsetenv("PGPASSWORD");
    ::setenv("PGPASSFILE", "/nonexistent", 1);
    ServerAddress address = parseServerUrl(base);
    EXPECT_FALSE(loginNeedsPassword(address));
    address.password = "wrong";
    EXPECT_FALSE(loginNeedsPassword(address)) << "a wrong password is refused, not asked for";
    const std::string right = parseServerUrl(base).password;
    address.password.clear();
    EXPECT_TRUE(loginNeedsPassword(address));
    ::setenv("PGPASSWORD", right.c_str(), 1);
    EXPECT_FALSE(loginNeedsPassword(address));
}

TEST(ServerTables, AreCreatedOnceAndThenRefusedWithTheirNames) {
    test::TempFolder folder;
    test::BackendDatabase database(test::Backend::Postgres, folder.path());
    if (!database.available())
        GTEST_SKIP() << test::kNoServer;
    createDatabase(database.location(), true);
    EXPECT_EQ(database.rows("select jgdm, jgmc from dm_jg order by id").size(), 5u);
    EXPECT_EQ(database.rows("select data_type from information_schema.columns where"
                            " table_name = 'ryjbxx' and column_name in ('csny', 'xm')"
                            " order by column_name"),
              (std::vector<std::string>{"date", "text"}));
    const std::string text = test::errorText([&] { createDatabase(database.location(), false); });
    EXPECT_NE(text.find("中已经有表 ryjbxx, ryxl"), std::string::npos) << text;
    EXPECT_NE(text.find("不会改动它们"), std::string::npos) << text;
}
