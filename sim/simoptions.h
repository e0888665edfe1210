#pragma once

#include "simline.h"

#include <QStringList>

#include <optional>

namespace orv::sim {

/// Parses the simulated reader's options (shared by orv-sim and orv --simulate):
///   --network            Network Mode On (default Off)
///   --address N[,N...]   reader address(es), 0 to 126 (default 0)
///   --ident TEXT         identification text
///   --baud N             pace answers as a line at N baud
///   --silent             never answer
///   --no-ack             never acknowledge (Network Mode On)
///   --junk-before-ack    send a stray character before each ACK
///   --char-delay MS      pause between answer characters
///   --refuse N           do not acknowledge the N-th command
///   --negative N         answer every N-th access record negatively
std::optional<Line::Config> parseSimOptions(const QStringList& args, QString* error);
QString simOptionsHelp();

}  // namespace orv::sim
