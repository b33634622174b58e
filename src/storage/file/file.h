#pragma once

// The file package: locations and file errors.
#include "storage/file/file_error.h"
#include "storage/file/storage.h"
