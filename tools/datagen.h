#pragma once
// The program folder as the build lays it out: what the program needs beside its executable
// before the first import.
//
//   program/Datos/       vok_xxxx.dbf, cod_xxxx.dbf, for_xxxx.dbf (empty year templates) and the
//                        shipped tables of datagen_tables.h with their index files
//   program/Plantillas/  the template workbooks
//   program/Temp/        the program's temporary files

#include <filesystem>

namespace vok::datagen {

// Lays out `program` from the text sources in `data`, creating the folders and replacing the
// files it writes; other files in them are left alone. Throws SourceError (naming the source
// file and line) for a mistake in a source, dbf::TableError or std::filesystem::filesystem_error
// when a file can't be written.
void build_program_folder(const std::filesystem::path& data, const std::filesystem::path& program);

// Writes the tables of ubigeo_tiempo_tables() into `folder` (quilmaro's Tablas Ubigeo_tiempo\),
// creating it, from their text sources in `data`. Throws as build_program_folder().
void write_ubigeo_tiempo_tables(const std::filesystem::path& data, const std::filesystem::path& folder);

// Writes the tables of rule_check_tables() into `folder` (quilmaro's Tablas
// Diagnosticos_servicios\), creating it, from their text sources in `data`. Throws as
// build_program_folder().
void write_rule_check_tables(const std::filesystem::path& data, const std::filesystem::path& folder);

}  // namespace vok::datagen
