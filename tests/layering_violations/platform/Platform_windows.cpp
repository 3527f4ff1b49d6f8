#include "linux/Follower.h"
