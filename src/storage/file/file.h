#pragma once

// The file package: locations, file errors and line utilities.
#include "storage/file/file_error.h"
#include "storage/file/lines.h"
#include "storage/file/storage.h"
