/*
 * Holds what the host writes and turns it into a conversion only when StartConversion is called.
 * The setters just store; the profile index and custom profile are judged when ResolveSettings
 * runs as part of the start checks. A start that passes hands an AsfConversion to the job runner,
 * which also supplies the progress, duration and elapsed figures. The profile table begins with
 * the custom slot made in FinalConstruct, and the predefined entries are appended on first need,
 * so table positions are the indices a host uses.
 */
#include "AsfwrightObj.h"

#include "AsfwrightModule.h"
#include "WmvCodecs.h"
#include "WmvProfileTable.h"
#include "media/core/mediatypes.h"
#include "win/system.h"

namespace {

// The values the custom slot starts with: those a host's settings hold before the user
// edited anything (30 fps, a key frame every 10 seconds, quality 90, uncompressed).
WmvProfileValues CustomDefaults()
{
    WmvProfileValues values;
    values.keyFrameInterval = 10;
    values.videoQuality = 90;
    values.videoFrameRate = 30.0;
    values.videoCodecId = BSTR(u"");
    values.audioCodecId = BSTR(u"");
    values.audioFormat = 0;
    return values;
}

// Reads one property of a profile object through its dispatch interface, as `vt`.
HRESULT ReadProperty(IDispatch* profile, DISPID id, VARTYPE vt, VARIANT* value)
{
    VARIANT raw;
    HRESULT hr = DispInvoke(profile, id, DISPATCH_PROPERTYGET, {}, &raw);
    if (FAILED(hr)) return hr;
    return VariantChangeType(value, &raw, 0, vt);
}

// The values of any IWmvProfile, ours or a host's, read by their dispatch ids.
HRESULT ReadProfileValues(IDispatch* profile, WmvProfileValues* values)
{
    VARIANT v;
    HRESULT hr;
    if (FAILED(hr = ReadProperty(profile, 2, VT_I4, &v))) return hr;
    values->keyFrameInterval = v.lVal;
    if (FAILED(hr = ReadProperty(profile, 3, VT_I4, &v))) return hr;
    values->videoQuality = v.lVal;
    if (FAILED(hr = ReadProperty(profile, 7, VT_R8, &v))) return hr;
    values->videoFrameRate = v.dblVal;
    if (FAILED(hr = ReadProperty(profile, 8, VT_BSTR, &v))) return hr;
    values->videoCodecId = v.bstrVal;
    if (FAILED(hr = ReadProperty(profile, 9, VT_BSTR, &v))) return hr;
    values->audioCodecId = v.bstrVal;
    if (FAILED(hr = ReadProperty(profile, 10, VT_I4, &v))) return hr;
    values->audioFormat = v.lVal;
    return S_OK;
}

}  // namespace

// The runner gets the ids of this control's events and a callback that fires them. The callback
// captures this, which holds because the runner is a member and goes with the control.
AsfwrightObj::AsfwrightObj()
    : m_jobs({DISPID_ASF_ABOUTTORUN, DISPID_ASF_COMPLETE, DISPID_ASF_ERROR, 0},
             [this](DISPID id, std::vector<VARIANT> args) { FireEvent(id, std::move(args)); })
{
}

ComModule& AsfwrightObj::Module()
{
    return AsfwrightModule();
}

HRESULT AsfwrightObj::FinalConstruct()
{
    HRESULT hr = StockFinalConstruct(ScreenPixelsToHimetric(kSizePixels));
    if (FAILED(hr)) return hr;
    // The custom slot is never offered in a profile list.
    WmvProfile* custom = nullptr;
    hr = ComObject<WmvProfile>::Create(&custom, BSTR(u"Custom"), BSTR(u"User defined profile"), true, CustomDefaults());
    if (FAILED(hr)) return hr;
    // Attach takes over the reference Create returned without adding one. This must be the first
    // entry, because index 0 means the custom slot everywhere else.
    m_profiles.emplace_back().Attach(custom);
    return m_jobs.Create(ControllingUnknown()) ? S_OK : E_FAIL;
}

AsfwrightObj::~AsfwrightObj() = default;

void* AsfwrightObj::GetInterface(REFIID riid)
{
    // IUnknown is answered with the same pointer each time, as COM's identity rule demands. The
    // cast picks one base, since the class has several.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IAsfwrightObj::iid)
        return static_cast<IAsfwrightObj*>(this);
    return StockInterface(riid);
}

// ---- Profiles ----

void AsfwrightObj::EnsureProfileTable()
{
    if (m_bProfilesBuilt) return;
    // Set before the loop, so a build cut short is not repeated; a second pass would append the
    // first profiles again. If the fifth Create fails, the table stays at five entries: the custom
    // slot and four predefined ones.
    m_bProfilesBuilt = true;
    for (const WmvPredefinedProfile& p : PredefinedProfiles()) {
        const WmvCodec* audio = FindCodec(WmvStreamKind::Audio, std::string_view(p.audioCodecId));
        WmvProfileValues values;
        values.keyFrameInterval = p.keyFrameSeconds;
        values.videoQuality = 100;  // bitrate-driven: the rate control may use the finest quantiser
        values.videoFrameRate = p.FrameRate();
        values.videoCodecId = BSTR::FromUtf8(p.videoCodecId);
        values.audioCodecId = BSTR::FromUtf8(p.audioCodecId);
        // The position in the codec's format list, the same number AudioFormatFound reports, or -1
        // when the codec is unknown.
        values.audioFormat = audio ? FindAudioFormat(*audio, p.audio) : -1;
        WmvProfile* profile = nullptr;
        // A profile that cannot be encoded is marked unlisted but still takes its place, so the
        // indices of those after it do not shift.
        if (FAILED(ComObject<WmvProfile>::Create(&profile, BSTR::FromUtf8(p.name), BSTR::FromUtf8(DescribeProfile(p)),
                                                 !ProfileEncodable(p), std::move(values), true)))
            return;  // out of memory: the table keeps what was made
        m_profiles.emplace_back().Attach(profile);
    }
}

WmvProfile* AsfwrightObj::ProfileAt(LONG index)
{
    EnsureProfileTable();
    // With the custom slot and 20 predefined profiles, 0 to 20 are valid and 21 gives null.
    if (index < 0 || static_cast<size_t>(index) >= m_profiles.size()) return nullptr;
    return m_profiles[static_cast<size_t>(index)].Get();
}

HRESULT AsfwrightObj::ListProfiles()
{
    EnsureProfileTable();
    return S_OK;
}

HRESULT AsfwrightObj::get_ProfileDescription(LONG Index, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    WmvProfile* profile = ProfileAt(Index);
    if (!profile) return DISP_E_BADINDEX;
    *pVal = profile->Description();
    return S_OK;
}

HRESULT AsfwrightObj::get_Profile(LONG Index, IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // The result is already null here, so a bad index leaves the caller nothing to release. On
    // success it gets a reference of its own, since ProfileAt only lends the table's.
    WmvProfile* profile = ProfileAt(Index);
    if (!profile) return DISP_E_BADINDEX;
    *pVal = static_cast<IWmvProfile*>(profile);
    (*pVal)->AddRef();
    return S_OK;
}

HRESULT AsfwrightObj::get_ProfileName(LONG Index, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    WmvProfile* profile = ProfileAt(Index);
    if (!profile) return DISP_E_BADINDEX;
    *pVal = profile->Name();
    return S_OK;
}

HRESULT AsfwrightObj::get_ProfileCount(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    EnsureProfileTable();
    *pVal = static_cast<LONG>(m_profiles.size());
    return S_OK;
}

// ---- Codecs and formats ----

HRESULT AsfwrightObj::ListCodecs(LONG Kind)
{
    WmvStreamKind kind = Kind == 0 ? WmvStreamKind::Audio : WmvStreamKind::Video;
    for (const WmvCodec& codec : CodecsOf(kind)) {
        if (!CodecAvailable(codec)) continue;
        // The event reports 0 or 1 whatever the host passed: ListCodecs(7) announces the video
        // codecs with Kind 1.
        FireEvent(DISPID_ASF_CODECFOUND, {VARIANT::I4(Kind == 0 ? 0 : 1), VARIANT::Str(std::string_view(codec.name)),
                                          VARIANT::Str(std::string_view(codec.identifier))});
    }
    return S_OK;
}

HRESULT AsfwrightObj::ListAudioFormats(LONG Kind, const BSTR& CodecId)
{
    if (Kind != 0) return S_OK;
    const WmvCodec* codec = FindCodec(WmvStreamKind::Audio, std::u16string_view(CodecId.Str()));
    if (!codec || !CodecAvailable(*codec)) return S_OK;
    BSTR identifier = BSTR::FromUtf8(codec->identifier);
    std::span<const WmvAudioFormat> formats = AudioFormatsOf(*codec);
    // The loop index is what a host later writes to a profile's AudioFormat, so no entry may be
    // skipped or reordered here.
    for (size_t i = 0; i < formats.size(); ++i) {
        FireEvent(DISPID_ASF_AUDIOFORMATFOUND,
                  {VARIANT::I4(static_cast<int32_t>(i)), VARIANT::Str(identifier), VARIANT::I4(formats[i].bitrate),
                   VARIANT::Str(std::string_view(AudioFormatDescription(formats[i])))});
    }
    return S_OK;
}

// ---- Jobs ----

bool AsfwrightObj::ResolveSettings(WmvEncodeSettings* settings, WmvSettingsError* error)
{
    // Built first, because the range check below needs the full table; with only the custom slot
    // present, every other index would be refused.
    EnsureProfileTable();
    if (m_nProfileIndex != 0) {
        if (m_nProfileIndex < 0 || static_cast<size_t>(m_nProfileIndex) >= m_profiles.size()) {
            *error = {kBadSetting, "There is no profile " + std::to_string(m_nProfileIndex) + "."};
            return false;
        }
        // Only the index is passed on; the values held by the table's profile object are not
        // consulted.
        return SettingsFromPredefined(m_nProfileIndex, settings, error);
    }
    // Index 0: the object given to CustomProfile, else the custom slot as the host filled it.
    ComPtr<IDispatch> custom = m_pCustomProfile;
    // The slot is read through the same dispatch calls as a host's object, so both follow one
    // path. It exists by now, since FinalConstruct fails without it.
    if (!custom) custom = static_cast<IWmvProfile*>(m_profiles[0].Get());
    WmvProfileValues values;
    HRESULT hr = ReadProfileValues(custom.Get(), &values);
    if (FAILED(hr)) {
        *error = {hr, "The custom profile cannot be read."};
        return false;
    }
    return SettingsFromCustom(values, settings, error);
}

HRESULT AsfwrightObj::StartConversion()
{
    if (m_jobs.Busy()) return VFW_E_WRONG_STATE;  // the current job's Complete is still to come
    // Comes after the busy test, so a second start does not wipe the running job's figures.
    m_jobs.ClearFigures();

    EncoderStartRequest request;
    request.source = m_bstrSourceFile.ToUtf8();
    request.output = m_bstrOutputFile.ToUtf8();
    request.startTime = m_dStartTime;
    request.endTime = m_dEndTime;
    WmvEncodeSettings settings;
    // Refers to locals of this call, so it must not be kept beyond it; AsfConversion copies just
    // the source and the times from the request. The settings are filled only when this is called.
    request.settings = [&] {
        WmvSettingsError error;
        if (ResolveSettings(&settings, &error)) return EncoderRefusal{};
        return EncoderRefusal{error.hr, error.message};
    };
    EncoderStart start;
    EncoderRefusal refusal = CheckEncoderStart(request, &start);
    if (refusal.Refused()) {
        m_jobs.Refuse(refusal.hr, refusal.text);
        return refusal.hr;
    }
    // The conversion takes its own copy of what it needs, so properties written from now on affect
    // the next job only.
    m_jobs.Run(std::make_unique<AsfConversion>(request, std::move(start), settings));
    return S_OK;
}

HRESULT AsfwrightObj::StopConversion()
{
    // Succeeds whether or not a job is running.
    m_jobs.Stop();
    return S_OK;
}

HRESULT AsfwrightObj::get_Progress(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_jobs.Progress();
    return S_OK;
}

HRESULT AsfwrightObj::get_Duration(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_jobs.Duration();
    return S_OK;
}

HRESULT AsfwrightObj::get_TimeElapsed(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_jobs.Elapsed();
    return S_OK;
}

// ---- Job settings ----

HRESULT AsfwrightObj::put_SourceFile(const BSTR& newVal)
{
    m_bstrSourceFile = newVal;
    return S_OK;
}

HRESULT AsfwrightObj::put_OutputFile(const BSTR& newVal)
{
    m_bstrOutputFile = newVal;
    return S_OK;
}

HRESULT AsfwrightObj::put_ProfileIndex(LONG newVal)
{
    // Any number is accepted here; one outside the table is refused when the next job starts.
    m_nProfileIndex = newVal;
    return S_OK;
}

HRESULT AsfwrightObj::put_StartTime(double newVal)
{
    m_dStartTime = newVal;
    return S_OK;
}

HRESULT AsfwrightObj::put_EndTime(double newVal)
{
    m_dEndTime = newVal;
    return S_OK;
}

HRESULT AsfwrightObj::put_CustomProfile(IDispatch* newVal)
{
    // Null returns index 0 to the table's custom slot. The object's values are read at the start
    // of a job, so what the host changes in it before then still counts.
    m_pCustomProfile = newVal;
    return S_OK;
}
