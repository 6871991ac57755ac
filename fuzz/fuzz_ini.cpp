// The INI reader and writer. Input: one byte (the buffer size of the list calls), then
// section NUL key NUL value NUL, then the file's text.
// Checks: no call writes past its buffer (each buffer is allocated to its exact size); a key
// that was written reads back as its value, blanks around it dropped; a write never loses
// another section's key.
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz_common.h"
#include "win/profile.h"

namespace {

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

void ListInto(const char* section, DWORD size, const std::string& file)
{
    // Exactly `size` bytes, so that one byte more is an overflow the sanitizer sees.
    std::unique_ptr<char[]> buffer(new char[size ? size : 1]);
    DWORD n = GetPrivateProfileString(section, nullptr, "default", buffer.get(), size, file.c_str());
    if (size >= 2) {
        FUZZ_CHECK(n < size);
        FUZZ_CHECK(buffer[n] == '\0');
    } else {
        FUZZ_CHECK(n == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    DWORD listSize = data[0];
    std::string section(fuzz::NextField(input));
    std::string key(fuzz::NextField(input));
    std::string value(fuzz::NextField(input));
    std::string text(input);

    static const std::string file = fuzz::WorkDir() + "/param.ini";
    FUZZ_CHECK(fuzz::WriteFile(file, text));
    ListInto(nullptr, listSize, file);
    ListInto(section.c_str(), listSize, file);
    char small[8];
    GetPrivateProfileString(section.c_str(), key.c_str(), value.c_str(), small, sizeof small, file.c_str());
    GetPrivateProfileInt(section.c_str(), key.c_str(), -1, file.c_str());

    // The pure rules: a key written reads back (unless the write was refused, which leaves
    // the text as it was).
    std::string written = ProfileSet(text, section, key, value.c_str());
    if (!key.empty()) {
        bool wasThere = false;
        bool alreadySo = ProfileGet(text, section, key, "", &wasThere) == Trimmed(value) && wasThere;
        if (written != text || alreadySo) {
            bool found = false;
            std::string read = ProfileGet(written, section, key, "", &found);
            FUZZ_CHECK(found);
            FUZZ_CHECK(read == Trimmed(value));
        }
    }
    // A write never touches another section.
    const std::string other = "\x01probe";
    if (text.find(other) == std::string::npos && !SameName(section, other)) {
        std::string withOther = ProfileSet(text + "\n[" + other + "]\nprobe=kept\n", section, key, value.c_str());
        FUZZ_CHECK(ProfileGet(withOther, other, "probe", "") == "kept");
    }

    // And the same through the file.
    const char* keyOrNull = key.empty() ? nullptr : key.c_str();
    if (WritePrivateProfileString(section.c_str(), keyOrNull, value.c_str(), file.c_str()) && keyOrNull &&
        value.size() < 64) {
        char back[64];
        GetPrivateProfileString(section.c_str(), keyOrNull, "", back, sizeof back, file.c_str());
        FUZZ_CHECK(Trimmed(value) == back);
    }
    return 0;
}
