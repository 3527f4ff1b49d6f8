#include "../gui/DropText.h"
