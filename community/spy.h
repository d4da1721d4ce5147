#pragma once

void SpyOnPlayer();
void TransferPods();
