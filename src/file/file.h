#pragma once

// The file package: locations, file errors and line utilities.
#include "file/file_error.h"
#include "file/lines.h"
#include "file/storage.h"
