#pragma once
// The schema the program relies on: the back-office tables it reads, its own KV_ tables and
// columns, the user key generator, and the database's rules (movement → order status, the
// users' last-change time). Tables first, then indexes and triggers, so a bulk load can run
// in between.
#include "server/fbclient.h"

void CreateSchemaTables(FbAttachment& db);
void CreateSchemaRules(FbAttachment& db);
