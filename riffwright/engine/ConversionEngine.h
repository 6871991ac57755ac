// CConversionEngine: the conversion work of one Riffwright control. It holds the settings the
// control's properties write, the codec catalogue, and (once the conversion graph is part of
// this build) the objects of the running conversion.
//
// Ownership: created and owned by its RiffwrightObj, destroyed with it; m_pOwner points back
// at that control without a reference. The engine owns the catalogue and its path copies.
// Threads: apartment thread of the owning control only; the engine has no threads, timers or
// locks of its own.
#pragma once

#include "com/bstr.h"
#include "com/types.h"
#include "engine/CodecCatalogue.h"

class RiffwrightObj;

class CConversionEngine {
public:
    explicit CConversionEngine(RiffwrightObj* owner);
    ~CConversionEngine();
    CConversionEngine(const CConversionEngine&) = delete;
    CConversionEngine& operator=(const CConversionEngine&) = delete;

    // Builds and runs the conversion of `source` into `output` with the compressors named by
    // the two identity strings (empty or null: no compression). Failures are raised as Error
    // events; the result is for the caller only.
    HRESULT StartEngine(const BSTR& source, const BSTR& output, const BSTR& videoCodec, const BSTR& audioCodec);
    // Stops and releases the conversion; fires Complete when a conversion was set up.
    void ReleaseGraph();
    // Writes the debug line, fires Error with `hr` and `message` (UTF-8) and returns `hr`.
    HRESULT ReportError(HRESULT hr, const char* message);

    // Duration and position of the run in REFERENCE_TIME units; both start at 0.
    // GetDuration answers E_POINTER when no seeking interface is held.
    HRESULT GetDuration(REFERENCE_TIME* duration) const;
    HRESULT GetCurrentPosition(REFERENCE_TIME* position) const;

    CodecCatalogue& Catalogue() { return m_catalogue; }
    const CodecCatalogue& Catalogue() const { return m_catalogue; }

private:
    CodecCatalogue m_catalogue;
    RiffwrightObj* m_pOwner;  // not counted: the control owns us
    BSTR m_bstrOutput;
    BSTR m_bstrSource;

public:
    // Settings written by the control's properties, unvalidated; they survive from one
    // conversion to the next.
    LONG m_nOutputWidth = 0;    // 0: the source's width
    LONG m_nOutputHeight = 0;   // 0: the source's height
    float m_fOutputFPS = 0.0f;  // 0: the source's rate
    float m_fSourceFPS = 0.0f;
    LONG m_nAudioFormat = 0;    // capability index of the audio compressor's format
    double m_dStartTime = 0.0;  // seconds
    double m_dEndTime = 0.0;    // seconds, 0: end of the source
};
