#include "platform/windows/SystemMessage.h"
#include "Follower.h"
