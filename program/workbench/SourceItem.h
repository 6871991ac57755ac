// SourceItem: one job of the source list, copied by value between the list and temporaries.
// Plain value type: safe to copy anywhere; the list that holds it is the main window's.
#pragma once

#include <string>
#include <vector>

#include "workbench/OutputNaming.h"

// Status values, also the index of the row's icon in the list's status image list.
enum SourceStatus : int {
    kStatusWaiting = 0,
    kStatusConverting = 1,
    kStatusDone = 2,
    kStatusFailed = 3,
};

struct SourceItem {
    int nStatus = kStatusWaiting;
    std::string strSourcePath;
    double dDuration = 0.0;   // seconds, from the probe
    double dFrameRate = 0.0;  // frames per second, from the probe (0: not known)
    int nCurrentClip = 1;     // 1-based clip of a split disc job
    int nClipCount = 1;

    // Why the entry failed, or where its stopped job stopped and what it kept: the row's tip,
    // and the status line while the row is selected. Empty otherwise.
    std::string strNote;
    // The outputs of the entry's current job, one per clip started so far.
    std::vector<std::string> jobOutputs;
    // What the entry's stopped job left (its partial result, and the earlier clips of a split
    // job): its next job writes over these instead of numbering past them.
    std::vector<OwnFile> stoppedFiles;
};
