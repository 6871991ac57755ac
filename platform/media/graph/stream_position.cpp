/*
 * Answers position queries from one atomic that the streaming side stores, and takes both the
 * duration and the stop position from the GetDuration of the deriving filter.
 */
#include "media/graph/stream_position.h"

HRESULT StreamPosition::GetCapabilities(DWORD* capabilities)
{
    if (!capabilities) return E_POINTER;
    *capabilities = AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
    return S_OK;
}

HRESULT StreamPosition::GetCurrentPosition(LONGLONG* current)
{
    if (!current) return E_POINTER;
    *current = m_position.load();
    return S_OK;
}

HRESULT StreamPosition::GetPositions(LONGLONG* current, LONGLONG* stop)
{
    if (current) *current = m_position.load();
    if (stop) return GetDuration(stop);
    return S_OK;
}
