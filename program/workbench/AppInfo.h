// What "app.ini" beside the program says about the product: the version the About box shows
// and the product's addresses. Section "main": AppVer, HomePage, Support (a mail address).
// A missing file or key gives the default. Threads: any thread (each call reads the file).
#pragma once

#include <string>

inline constexpr char kDefaultAppVersion[] = "V1.0.1";
inline constexpr char kDefaultHomePage[] = "https://morvane.example.org/";
inline constexpr char kDefaultSupportAddress[] = "support@morvane.example.org";
// The About box shows at most this many characters of the version.
inline constexpr size_t kAppVersionCapacity = 14;

// GetProgramDirectory() + "app.ini".
std::string AppIniPath();
std::string ReadAppVersion();
std::string ReadHomePage();
std::string ReadSupportAddress();
