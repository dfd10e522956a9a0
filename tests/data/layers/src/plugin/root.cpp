#include "src/breeding/gate.h"
#include "src/culling/hook.h"
#include "src/plugin/root.h"
