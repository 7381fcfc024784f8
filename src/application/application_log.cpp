/*
 * Defines the Qt logging category that several application sources write to.
 */
#include "application/application_log.h"

Q_LOGGING_CATEGORY(lcApplication, "zavrix.application")
