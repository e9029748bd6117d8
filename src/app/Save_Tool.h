#pragma once
// The save-file tool, a subcommand of the game's binary, on the game's own reader and writer:
//
//   shapefall save show FILE                 the record as one JSON object, the members as keys
//                                            (exit 0; a file that is not a record: the error, exit 1)
//   shapefall save write FILE Name=... ...   a record with the given members and the defaults for the
//                                            rest, saved as the game saves (exit 0; a bad member name or
//                                            value: exit 2; a failed write: exit 1)
//   shapefall save check FILE                exit 0 when FILE is a valid record, 1 when not
//
// A wrong command line exits 2.
#include <iosfwd>
#include <string>
#include <vector>

// `args` are the arguments after "save".
int Run_Save_Tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
