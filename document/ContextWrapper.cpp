/*
 * Ends the script context, so its jseContext must not be used afterwards.
 */
#include "document/ContextWrapper.h"

ContextWrapper::~ContextWrapper()
{
    jseTerminateExternalLink(mContext);
}
