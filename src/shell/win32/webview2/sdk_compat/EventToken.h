// The SDK's header names the Windows SDK's EventToken.h, which mingw-w64
// ships in lower case.
#pragma once
#include <eventtoken.h>
