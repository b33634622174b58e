#pragma once

// The requests of the CLI server: the command-style frame, the command and
// client endpoints, login, logout, the certificate check and the command
// metadata.
#include "protocol/certificate.h"
#include "protocol/commands.h"
#include "protocol/frame.h"
#include "protocol/login.h"
#include "protocol/metadata.h"
#include "protocol/user_agent.h"
