#pragma once

#include "platform/startupfolder.h"

#include <QString>

#include <optional>

// Where the results history is kept: an SQLite file of the bench's own, or a
// PostgreSQL database that several benches share.
namespace history {

struct Location {
    enum class Kind { SQLite, PostgreSQL };
    Kind kind = Kind::SQLite;
    QString path;      // SQLite: the file
    QString host;      // PostgreSQL: a host name, or the folder of a Unix socket
    int port = -1;     // -1: the server's default
    QString user;
    QString password;  // mostly empty: libpq also reads ~/.pgpass and PGPASSWORD
    QString database;

    // postgresql://user@host/db, postgresql://user:password@host:port/db (a socket
    // folder as host written %2Frun%2Fpostgresql, or ?host=/run/postgresql), or
    // sqlite:PATH, or a path ending in .sqlite (a relative PATH stays relative). why
    // tells what is wrong otherwise.
    static std::optional<Location> parse(const QString &url, QString *why = nullptr);
    // history.sqlite in the bench's start-up folder.
    static Location inFolder(const platform::StartupFolder &startupFolder);

    // For the operator: the URL without its password, or the file.
    QString describe() const;
};

// A history address as a message may show it: a password in it, after "user:" or
// as password=, written as "***".
QString withoutPassword(const QString &url);

// Overwrites the password of a history address in place, each of its bytes with
// '*': the program's own arguments and environment, which /proc shows for as long
// as the program runs. Other text is left as it is.
void hidePassword(char *text);

// The location the bench uses: url when given, else the environment variable
// QUILLMARK_HISTORY, else history.sqlite in startupFolder. An SQLite file named
// relative to a folder is taken in startupFolder.
std::optional<Location> chosenLocation(const QString &url, const platform::StartupFolder &startupFolder,
                                       QString *why = nullptr);

} // namespace history
