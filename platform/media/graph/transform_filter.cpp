/*
 * Connects the two pins of a transform to the hooks of its subclass. Type questions and incoming
 * samples go from a pin to its owner, and results leave through the output pin, either directly or
 * by way of its queue. Flushes take the same choice of path, so they reach downstream by the route
 * the samples use. Activation runs StartStreaming and then the queue; deactivation undoes them in
 * reverse.
 */
#include "media/graph/transform_filter.h"

// ---------------------------------------------------------------------------------------
// Input

TransformInputPin::TransformInputPin(TransformFilter* filter, std::u16string name)
    : BaseInputPin(filter, std::move(name)), m_owner(filter)
{
}

HRESULT TransformInputPin::CheckMediaType(const AM_MEDIA_TYPE& mt)
{
    return m_owner->CheckInputType(mt);
}

HRESULT TransformInputPin::GetMediaType(int position, AM_MEDIA_TYPE* mt)
{
    return m_owner->GetInputType(position, mt);
}

FlowResult TransformInputPin::OnReceive(const MediaSample& sample)
{
    return m_owner->Transform(sample);
}

FlowResult TransformInputPin::OnEndOfStream()
{
    return m_owner->EndOfInput();
}

void TransformInputPin::OnBeginFlush()
{
    m_owner->Output().SendBeginFlush();
}

void TransformInputPin::OnEndFlush()
{
    // The stream is made ready first, because new samples may follow as soon as downstream hears
    // that the flush is over.
    m_owner->RestartStream();
    m_owner->Output().SendEndFlush();
}

// ---------------------------------------------------------------------------------------
// Output

TransformOutputPin::TransformOutputPin(TransformFilter* filter, std::u16string name, size_t queued)
    : BaseOutputPin(filter, std::move(name)), m_owner(filter)
{
    // Built in place, since an OutputQueue cannot be copied or moved; with 0 the optional stays
    // empty and Send delivers directly.
    if (queued) m_queue.emplace(queued);
}

HRESULT TransformOutputPin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt)
{
    if (m_owner->m_outputFollowsInput && !m_owner->Input().IsConnected()) return VFW_E_NOT_CONNECTED;
    // The subclass's own proposal is tried only when the caller named no type and the pin is free
    // and stopped. If there is none or it is refused, the usual proposals below still follow.
    if (!mt && receivePin && !IsConnected() && Filter()->State() == State_Stopped) {
        AM_MEDIA_TYPE first;
        if (m_owner->FirstOutputProposal(receivePin, &first) && SUCCEEDED(AttemptConnection(receivePin, first)))
            return S_OK;
    }
    return BaseOutputPin::Connect(receivePin, mt);
}

HRESULT TransformOutputPin::CheckMediaType(const AM_MEDIA_TYPE& mt)
{
    return m_owner->CheckOutputType(mt);
}

HRESULT TransformOutputPin::GetMediaType(int position, AM_MEDIA_TYPE* mt)
{
    return m_owner->GetOutputType(position, mt);
}

void* TransformOutputPin::GetPinInterface(REFIID riid)
{
    // The subclass is asked first, so its answer takes precedence over the base pin's for the same
    // interface.
    if (void* p = m_owner->GetOutputPinInterface(riid)) return p;
    return BaseOutputPin::GetPinInterface(riid);
}

void TransformOutputPin::SendBeginFlush()
{
    // The queue passes the flush downstream itself, so delivering it here as well would send it
    // twice.
    if (m_queue)
        m_queue->BeginFlush();
    else
        DeliverBeginFlush();
}

void TransformOutputPin::SendEndFlush()
{
    if (m_queue)
        m_queue->EndFlush();
    else
        DeliverEndFlush();
}

void TransformOutputPin::StartQueue(size_t capacity)
{
    if (m_queue) m_queue->Start(this, capacity);
}

void TransformOutputPin::StopQueue()
{
    if (m_queue) m_queue->Stop();
}

// ---------------------------------------------------------------------------------------
// Filter

TransformFilter::TransformFilter(const CLSID& clsid, std::u16string name, TransformPins pins)
    : BaseFilter(clsid, std::move(name)),
      m_outputFollowsInput(pins.outputFollowsInput),
      m_input(this, std::move(pins.input)),
      m_output(this, std::move(pins.output), pins.queued)
{
}

BasePin* TransformFilter::PinAt(int index)
{
    if (index == 0) return &m_input;
    if (index == 1) return &m_output;
    return nullptr;
}

HRESULT TransformFilter::OnActive()
{
    HRESULT hr = StartStreaming();
    // Returning here leaves the queue's thread unstarted, so a failed start has no thread to join.
    if (FAILED(hr)) return hr;
    m_output.StartQueue(QueuedThisRun());
    return S_OK;
}

void TransformFilter::OnInactive()
{
    // Stopping the queue joins its thread, so no delivery from it is still running when the
    // subclass releases its streaming state.
    m_output.StopQueue();
    StopStreaming();
}
