//! Writes the check report of `drux format --check` as the diff library that drux
//! follows writes it.
//!
//!   drux-diff-reference PATH OLD NEW   the report for one pair of files, on stdout
//!   drux-diff-reference --batch        reads records from stdin, each three fields
//!                                      (path, old text, new text), and writes one
//!                                      field (the report) per record to stdout
//!
//! A field is its length in bytes in decimal, a line feed, then the bytes.

use std::io::{self, BufRead, Write};

use similar::TextDiff;

fn report(path: &str, old: &str, new: &str) -> String {
    TextDiff::from_lines(old, new)
        .unified_diff()
        .context_radius(3)
        .missing_newline_hint(false)
        .header(path, path)
        .to_string()
}

fn read_field(input: &mut impl BufRead) -> io::Result<Option<String>> {
    let mut length = String::new();
    if input.read_line(&mut length)? == 0 {
        return Ok(None);
    }
    let length: usize = length
        .trim_end()
        .parse()
        .map_err(|_| io::Error::new(io::ErrorKind::InvalidData, "bad field length"))?;
    let mut bytes = vec![0; length];
    input.read_exact(&mut bytes)?;
    String::from_utf8(bytes)
        .map(Some)
        .map_err(|_| io::Error::new(io::ErrorKind::InvalidData, "field is not UTF-8"))
}

fn batch() -> io::Result<()> {
    let stdin = io::stdin();
    let mut input = stdin.lock();
    let stdout = io::stdout();
    let mut output = io::BufWriter::new(stdout.lock());
    while let Some(path) = read_field(&mut input)? {
        let missing = || io::Error::new(io::ErrorKind::UnexpectedEof, "record cut short");
        let old = read_field(&mut input)?.ok_or_else(missing)?;
        let new = read_field(&mut input)?.ok_or_else(missing)?;
        let text = report(&path, &old, &new);
        write!(output, "{}\n{}", text.len(), text)?;
    }
    output.flush()
}

fn main() {
    let args: Vec<String> = std::env::args().collect();
    let result = match &args[1..] {
        [flag] if flag == "--batch" => batch(),
        [path, old, new] => std::fs::read_to_string(old)
            .and_then(|old| Ok((old, std::fs::read_to_string(new)?)))
            .and_then(|(old, new)| io::stdout().write_all(report(path, &old, &new).as_bytes())),
        _ => {
            eprintln!("usage: drux-diff-reference PATH OLD NEW | --batch");
            std::process::exit(2);
        }
    };
    if let Err(error) = result {
        eprintln!("drux-diff-reference: {}", error);
        std::process::exit(1);
    }
}
