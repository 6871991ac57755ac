// The registrar: applies registration scripts in ATL's .rgs syntax to the registry.
//
//   HKCR { NoRemove CLSID { ForceRemove {clsid} = s 'Name' { val ThreadingModel = s 'Apartment'
//          InprocServer32 = s '%MODULE%' } } }
//
// Roots HKCR, HKCU, HKLM (and their long names). A key may carry `= s 'text'` or `= d n` as
// its default value; `val name = s|d ...` sets a named value. Names and texts may be quoted
// with '...' ('' inside is a quote); %NAME% is replaced from the replacement map (%% is %).
// Install mode: ForceRemove keys are deleted whole, then every key and value is written.
// Removal mode: ForceRemove keys are deleted whole; NoRemove keys are never deleted (their
// children are processed); other keys are deleted after their children when nothing is left
// under them; values written by `val` are removed. `Delete` keys are deleted on install.
// Threads: any thread.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "com/types.h"

enum class RegistrarMode { Install, Remove };

// E_INVALIDARG (DISP_E_EXCEPTION-free) for a script that does not parse: nothing is written
// then. REGDB_E_WRITEREGDB when the registry refuses a write.
HRESULT RegistrarRun(std::string_view script, const std::map<std::string, std::string>& replacements,
                     RegistrarMode mode);
