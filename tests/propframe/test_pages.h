// Property pages of our own for the frame's tests: each describes a few settings or a text,
// records what the frame did with it, and is registered in-process under its class id for
// the test's duration.
//
// Ownership: the registration holds the factory; pages are ComObjects. The shared record
// outlives the pages (owned by the test). Threads: the test's (main) thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "com/propertypage.h"

namespace pages {

struct Setting {
    std::string name, label;
    PageSettingKind kind = PageSettingKind::Range;
    LONG minimum = 0, maximum = 100, value = 0;
    std::vector<std::string> choices;
    std::string unit;
};

struct Description {
    std::string title;
    std::vector<Setting> settings;
    std::string text;
    HRESULT applyResult = S_OK;
};

// What happened to one page class's pages.
struct Record {
    int created = 0;
    ULONG objectsGiven = 0;  // count of the last SetObjects with objects
    int released = 0;        // SetObjects(0)
    int applied = 0;         // successful Apply calls
    std::vector<LONG> appliedValues;
};

class RegisteredPage {
public:
    RegisteredPage(const GUID& clsid, Description desc);
    ~RegisteredPage();
    RegisteredPage(const RegisteredPage&) = delete;
    RegisteredPage& operator=(const RegisteredPage&) = delete;
    const Record& Log() const { return *m_record; }

private:
    std::shared_ptr<Record> m_record;
    DWORD m_cookie = 0;
};

}  // namespace pages
