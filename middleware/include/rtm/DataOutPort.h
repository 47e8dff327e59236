#pragma once
#include "rtm/OutPort.h"
#include "rtm/Timestamp.h"
