// The registry file loader. Input: the text of a user store.
// Checks: what is loaded saves back to the same: the store written after loading the input,
// read and written again, is the same file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "com/registry.h"
#include "fuzz_common.h"

namespace {

// As another process writes the store: a new file renamed into place.
void Replace(const std::string& path, std::string_view text)
{
    std::string temp = path + ".new";
    FUZZ_CHECK(fuzz::WriteFile(temp, text));
    FUZZ_CHECK(std::rename(temp.c_str(), path.c_str()) == 0);
}

bool MentionsProbe(std::string_view text)
{
    static const std::string_view probe = "fuzzprobe";
    for (size_t i = 0; i + probe.size() <= text.size(); ++i) {
        size_t k = 0;
        for (; k < probe.size(); ++k) {
            char c = text[i + k];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != probe[k]) break;
        }
        if (k == probe.size()) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string store = [] {
        std::string path = fuzz::WorkDir() + "/registry.reg";
        setenv("MORVANE_REGISTRY", path.c_str(), 1);
        setenv("MORVANE_SYSTEM_REGISTRY", (fuzz::WorkDir() + "/system.reg").c_str(), 1);
        return path;
    }();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Replace(store, text);
    RegistryGetString(HKEY_CLASSES_ROOT, "CLSID");
    RegistrySubKeys(HKEY_CLASSES_ROOT, "");
    FUZZ_CHECK(RegistrySetDword(HKEY_CURRENT_USER, "FuzzProbe", "n", 1));
    const std::string first = fuzz::ReadFile(store);
    if (MentionsProbe(text)) return 0;  // the probe key itself is rewritten

    Replace(store, first);
    FUZZ_CHECK(RegDeleteTree(HKEY_CURRENT_USER, "FuzzProbe") == ERROR_SUCCESS);
    FUZZ_CHECK(RegistrySetDword(HKEY_CURRENT_USER, "FuzzProbe", "n", 1));
    FUZZ_CHECK(fuzz::ReadFile(store) == first);
    return 0;
}
