#include "../linux/Follower.h"
