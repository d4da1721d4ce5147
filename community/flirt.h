#pragma once

void FlirtWithZelvina();
void FlirtWithVelko();
