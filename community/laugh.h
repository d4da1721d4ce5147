#pragma once

void Laugh();
