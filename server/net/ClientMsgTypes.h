// The client-to-server message types live in the foundation, which both programs share.
#pragma once

#include "qel/foundation/ClientMsgTypes.h"
