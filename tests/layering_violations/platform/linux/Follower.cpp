#include "Follower.h"
#include "platform/windows/SystemMessage.h"
