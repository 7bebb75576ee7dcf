#include <gtest/gtest.h>

#include "minigames/TrafficRun/route/Route.h"
