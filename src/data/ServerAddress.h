// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a shared database server is: the address an office folder names in wagebook.ini,
//
//     [database]
//     url=postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME[?KEY=VALUE&...]
//
// (user, password and database name percent-encoded where they hold "@", ":", "/" or "%";
// the query's keys are libpq connection keywords such as sslmode or connect_timeout). Without
// a password in the url, libpq takes it from PGPASSWORD or ~/.pgpass.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wb {

// The settings file of an office folder.
inline constexpr const char* kSettingsFile = "wagebook.ini";

struct ServerAddress {
    std::string user;
    std::string password; // empty: libpq's own sources
    std::string host;
    int port = 5432;
    std::string database;
    std::vector<std::pair<std::string, std::string>> options; // libpq keywords, in order

    // "HOST:PORT/DBNAME", as messages name the server's database (no user, no password).
    std::string displayName() const;
    // The url again, as parseServerUrl reads it back: user and database percent-encoded, the
    // options kept, the password left out unless `withPassword`.
    std::string url(bool withPassword = false) const;
};

// Whether a database location is a server's url rather than a file name.
bool isServerUrl(const std::string& location);

// Parses a postgresql:// (or postgres://) url; throws wb::Error saying what is wrong and
// what the url should look like.
ServerAddress parseServerUrl(const std::string& url);

// The [database] url of the settings file `iniPath` (a path in the file system's encoding);
// nullopt when there is no such file. Throws wb::Error naming the file for one that cannot be
// read or holds no [database] url.
std::optional<std::string> serverUrlOfSettings(const std::string& iniPath);

} // namespace wb
