#include "layout/PortView.h"

#include "layout/DrawPort.h"

PortView* PortView::Of(DrawPort* port)
{
    return dynamic_cast<PortView*>(port);
}
