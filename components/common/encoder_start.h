// The checks every encoder job passes before anything of it runs, written once for the MPEG and
// WMV encoders: the same order, status codes and texts for both. A job that fails one is
// refused: the control answers StartConversion in its own way and raises Error (code and
// text below) then Complete, both after the call (EncoderJobRunner::Refuse).
//
// In this order:
//   1. no source path                      E_INVALIDARG  "No source file is set."
//   2. no output path                      E_INVALIDARG  "No output file is set."
//   3. the component's own settings (the `settings` check: target type, profile), its texts
//   4. the source does not open            the source reader's code (HRESULT_FROM_WIN32(2) for a
//                                          missing file, ...), "The source file "<path>" cannot be
//                                          opened."
//   5. the component's rule on the opened source (the `source` check), its texts
//   6. a start time below 0 or not a number E_INVALIDARG  "The start time must not be negative."
//      a start time at or past the end     E_INVALIDARG  "The start time is past the end of the
//                                                        source."
//   7. a file the job writes is the source (under any spelling, its temporary included; a
//      playlist's entry is the source as well)
//                                          E_INVALIDARG  "The output file is the source file." or
//                                          "The file <path> that this job writes beside the
//                                          output is the source file."
//   8. the output's folder does not exist  HRESULT_FROM_WIN32(3)  "The folder of the output file
//                                          "<path>" does not exist."
//   9. the job's temporaries cannot be made ready (one left by a crash cannot be removed, or a
//      folder has an output's name)        its system error   "The output file "<path>" cannot be
//                                          written: a folder has its name or a file beside it
//                                          cannot be replaced."
// Nothing is deleted, created or opened for writing before check 9, whose removal of stale
// temporaries is the first change on disk.
//
// Threads: the control's apartment thread (it opens the source, which may run a playlist's
// source filter).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "com/types.h"
#include "media/source/source_probe.h"
#include "win/owned_files.h"

// A failed check: the status code and the text the Error event carries.
struct EncoderRefusal {
    HRESULT hr = S_OK;
    std::string text;
    bool Refused() const { return FAILED(hr); }
};

struct EncoderStartRequest {
    std::string source;  // UTF-8 paths, as the host set them
    std::string output;
    double startTime = 0.0;
    double endTime = 0.0;  // 0 or less (or at or before the start): the end of the source
    // Every file the job writes, by its final name, the output first (its elementary files
    // after it, for a job that writes several).
    std::vector<std::string> files;
    std::function<EncoderRefusal()> settings;                      // check 3; empty: none
    std::function<EncoderRefusal(const SourceProbe&)> sourceRule;  // check 5; empty: none
};

// What a job that passed every check starts with.
struct EncoderStart {
    SourceProbe source;
    double sourceLength = 0.0;  // the longest stream's length, or the container's; 0 unknown
    double rangeLength = 0.0;   // of the range the job converts, 0 when the length is unknown
    OutputCommit files;         // request.files, begun: every temporary is ready
};

// Runs the checks in the order above. S_OK with *start filled, or the first refusal.
EncoderRefusal CheckEncoderStart(const EncoderStartRequest& request, EncoderStart* start);
