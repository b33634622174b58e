#include "platform/handle.h"

#include <unistd.h>

namespace zorv::platform {

bool CloseDescriptor(int fd) { return ::close(fd) == 0; }

}  // namespace zorv::platform
