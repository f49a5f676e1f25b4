/*
 * A run-time cross-cast finds the view; a null port gives null.
 */
#include "layout/PortView.h"

#include "draw/DrawPort.h"

PortView* PortView::Of(DrawPort* port)
{
    return dynamic_cast<PortView*>(port);
}
