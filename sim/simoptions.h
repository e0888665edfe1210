#pragma once

#include "simline.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv::sim {

/// What a program's command line asks for once read: run, or print the help or
/// the version and end, or end with an error.
struct CommandLineOutcome {
    enum class Kind { Run, Help, Version, Error };
    Kind kind = Kind::Run;
    QString text;  ///< the help, the version line or the error

    static CommandLineOutcome error(const QString& text) { return {Kind::Error, text}; }

    /// Prints the help or the version on stdout (status 0), or "program: error"
    /// and a hint on stderr (status 2). Run prints nothing: -1, go on.
    int report(const QString& program) const;
};

/// The first reading of a command line (arguments[0] is the program): adds
/// --help and --version to the parser, parses, and answers help, version,
/// unknown options, missing values and stray arguments. Run when the options
/// are left for the caller to read.
CommandLineOutcome readCommandLine(QCommandLineParser& parser, const QStringList& arguments);

/// Adds the simulated reader's options, each name preceded by prefix (orv uses
/// "sim-"):
///   --network            Network Mode On (default Off)
///   --address N[,N...]   reader address(es), 0 to 126 (default 0)
///   --ident TEXT         identification text
///   --baud N             pace answers as a line at N baud (1200 to 19200)
///   --silent             never answer
///   --no-ack             never acknowledge (Network Mode On)
///   --junk-before-ack    send a stray character before each ACK
///   --char-delay MS      pause between answer characters
///   --store-ms N         time to store an access record before answering it
///   --refuse N           do not acknowledge the N-th command
///   --negative N         answer every N-th access record negatively
///   --junk-before-reply  send a stray NUL before the text of every answer
///   --stop-after N       stop working after N answers
///   --hang-up-after N    close the line at the first command after N answers
///   --record-size N      record size the readers start with, 4 to 40 (default 8)
///   --records ID:S,...   access records held from the start
///   --poll N:KIND,...    how the reader at N answers a poll (eot, soh, plain, garbled, silent)
///   --reply-delay N:MS,... the reader at N starts each answer MS ms late
void addSimOptions(QCommandLineParser& parser, const QString& prefix = {});

/// The reader's configuration from a parser that has read its arguments;
/// nothing, with the reason in *error, for a bad value.
std::optional<Line::Config> simConfig(const QCommandLineParser& parser, const QString& prefix, QString* error);

}  // namespace orv::sim
