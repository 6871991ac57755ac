#include "encoders/EncoderControl.h"

IMPLEMENT_DYNAMIC(CEncoderControl, CControlWrapper)
