// Enumerator objects over snapshots: pins of a filter, media types of a pin, monikers of a
// device category, filters of a graph. Each enumerator owns its snapshot (references, type
// copies) and is used by one thread at a time.
#pragma once

#include <vector>

#include "com/moniker.h"
#include "media/graph/filters.h"

// (transfer full) for each *out.
HRESULT CreatePinEnumerator(std::vector<ComPtr<IPin>> pins, IEnumPins** out);
HRESULT CreateMediaTypeEnumerator(std::vector<AM_MEDIA_TYPE> types, IEnumMediaTypes** out);
HRESULT CreateMonikerEnumerator(std::vector<ComPtr<IMoniker>> monikers, IEnumMoniker** out);
HRESULT CreateFilterEnumerator(std::vector<ComPtr<IBaseFilter>> filters, IEnumFilters** out);
