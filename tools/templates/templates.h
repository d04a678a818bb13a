#pragma once
// The template workbooks of the program's Plantillas\ folder, written from their descriptions
// (template_description.h) by the build.

#include <filesystem>

namespace vok::templates {

// Writes the template of every description "*.txt" in `descriptions` into `plantillas`,
// creating the folder and replacing files of the same names; other files are left alone.
// Every description is read before any file is written, so a mistake writes nothing.
// Throws datagen::SourceError for a missing folder, a mistake in a description, or two
// descriptions naming one file (compared without regard to case, as on Windows), and
// std::runtime_error or std::filesystem::filesystem_error when a file can't be written.
void write_templates(const std::filesystem::path& descriptions, const std::filesystem::path& plantillas);

}  // namespace vok::templates
