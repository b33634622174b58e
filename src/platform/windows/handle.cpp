#include "platform/handle.h"

#include <io.h>

namespace zorv::platform {

bool CloseDescriptor(int fd) { return ::_close(fd) == 0; }

}  // namespace zorv::platform
