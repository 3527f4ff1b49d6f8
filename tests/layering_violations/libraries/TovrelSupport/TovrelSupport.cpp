#include "libraries/Quillet/CurlUrl.h"
