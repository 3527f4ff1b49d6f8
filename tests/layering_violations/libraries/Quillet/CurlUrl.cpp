#include "../TovrelSupport/TovrelSupport.h"
