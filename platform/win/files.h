// File-system helpers under the Windows names. Paths use "/". None of them uses the
// process's current directory implicitly (relative paths are the caller's business).
// Threads: any thread.
#pragma once

#include <string>

#include "com/types.h"

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

DWORD GetFileAttributes(const char* path);
// Fails when the path exists or its parent does not.
BOOL CreateDirectory(const char* path, void* security);
BOOL RemoveDirectory(const char* path);
BOOL DeleteFile(const char* path);
// Fails when `to` exists (MoveFile never replaces).
BOOL MoveFile(const char* from, const char* to);
BOOL CopyFile(const char* from, const char* to, BOOL failIfExists);
// The errno of the last failing call of this header, as a Windows error code (2 not found,
// 3 path not found, 5 access denied, 80/183 exists, ...), per thread.
DWORD GetLastError();
void SetLastError(DWORD error);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
std::string DirectoryOf(const std::string& path);  // with its final "/"
std::string FileNameOf(const std::string& path);
// Reads or writes a whole file; false on failure. WriteFileAtomically writes a temporary
// file beside `path` and renames it over.
bool ReadWholeFile(const std::string& path, std::string* content);
bool WriteFileAtomically(const std::string& path, const std::string& content);
