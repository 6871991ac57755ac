// The settings one batch runs with: the program's param.ini record, with what the command line
// gives laid over it. Pure functions. Threads: any thread.
#pragma once

#include <string>
#include <vector>

#include "BatchOptions.h"
#include "settings/ConverterSettings.h"

namespace batch {

// Lays the options over `settings`: format (and MPEG or disc type), TV standard, output
// folder (with a final "/"), size and rate positions, WMV profile, split size.
void ApplyOptions(const BatchOptions& options, ConverterSettings* settings);

// The position of the compressor `query` names among `names`: a name equal to it (ignoring
// case), else the only name containing it (ignoring case). -1 with `error` when none or
// several do.
int FindCodec(const std::vector<std::string>& names, const std::string& query, const char* what, std::string* error);

}  // namespace batch
