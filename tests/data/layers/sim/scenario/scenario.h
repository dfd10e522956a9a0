#include "sim/report/report.h"
#include "sim/session/session.h"
