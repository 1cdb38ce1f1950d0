// SPDX-License-Identifier: GPL-3.0-or-later
#include "MprisRootAdaptor.h"

#include "MprisMediaControls.h"

MprisRootAdaptor::MprisRootAdaptor(MprisMediaControls *controls) : QDBusAbstractAdaptor(controls), m_controls(controls)
{
}

void MprisRootAdaptor::Raise()
{
    Q_EMIT m_controls->raiseRequested();
}

void MprisRootAdaptor::Quit()
{
    // CanQuit is false: the window decides how the application ends.
}
