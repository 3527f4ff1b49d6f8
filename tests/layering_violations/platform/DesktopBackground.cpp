#include "platform/linux/Follower.h"
