#pragma once

// Gives the protocol module and the answer the windows of this program: the answer dialog, the
// status-view question, the progress window, the item picker and the new visit.
void RegistraTelasProtocolos();
