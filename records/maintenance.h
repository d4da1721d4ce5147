// The daily maintenance pass and its stamp file maint.dat.
#pragma once

void CheckMaintenance();
void RunMaintenance();
void WriteMaintStamp();
